/*
 * Checks that a factory for a screen's services is in force only while its scoped object lives,
 * that scopes nest, and that nothing is cached between calls of make().
 */
#include "core/screen_services.h"

#include <gtest/gtest.h>

#include <string>

namespace tavin {
namespace {

struct GreeterServices {
    std::string name;
};

TEST(ScreenServices, AScopedProviderPutsBackTheOneBeforeIt)
{
    // The provider belongs to the type, not to an object, so one left behind by another test with
    // this type would show here.
    ASSERT_FALSE(ScreenServices<GreeterServices>::isProvided());
    {
        ScopedScreenServices<GreeterServices> outer([] { return GreeterServices{"outer"}; });
        EXPECT_EQ(ScreenServices<GreeterServices>::make().name, "outer");
        {
            ScopedScreenServices<GreeterServices> inner([] { return GreeterServices{"inner"}; });
            EXPECT_EQ(ScreenServices<GreeterServices>::make().name, "inner");
        }
        EXPECT_EQ(ScreenServices<GreeterServices>::make().name, "outer");
    }
    EXPECT_FALSE(ScreenServices<GreeterServices>::isProvided());
}

TEST(ScreenServices, EachMakeCallsTheFactoryAnew)
{
    int made = 0;
    // Declared after the counter it captures by reference, so the factory is gone before the
    // counter is.
    ScopedScreenServices<GreeterServices> scope([&made] { return GreeterServices{std::to_string(++made)}; });
    EXPECT_EQ(ScreenServices<GreeterServices>::make().name, "1");
    EXPECT_EQ(ScreenServices<GreeterServices>::make().name, "2");
}

} // namespace
} // namespace tavin
