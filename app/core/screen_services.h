#pragma once

#include <QtGlobal>

#include <functional>
#include <typeinfo>
#include <utility>

namespace tavin {

// How a screen state made by QML gets its services. QML can only call a
// default constructor, so the composition root (the frame, or a window test)
// provides one factory per services struct and the state's default
// constructor asks for it. States made in C++ take their services through
// their constructor and never come here.
//
// One slot per services type: the template's static is shared by every
// library linked into the program.
template <class Services>
class ScreenServices {
public:
    using Factory = std::function<Services()>;

    static void provide(Factory factory) { slot() = std::move(factory); }
    static void withdraw() { slot() = nullptr; }
    static bool isProvided() { return static_cast<bool>(slot()); }
    static Factory factory() { return slot(); }

    // A state made by QML without a provider is a wiring fault of the
    // composition root, never a user's: stop loudly.
    static Services make()
    {
        if (!slot())
            qFatal("No services provided for %s: the composition root must call ScreenServices<>::provide",
                   typeid(Services).name());
        return slot()();
    }

private:
    static Factory &slot()
    {
        static Factory factory;
        return factory;
    }
};

// Provides a factory for one scope (a test, a window) and puts back the
// previous one when it ends.
template <class Services>
class ScopedScreenServices {
public:
    explicit ScopedScreenServices(typename ScreenServices<Services>::Factory factory)
        : m_previous(ScreenServices<Services>::factory())
    {
        ScreenServices<Services>::provide(std::move(factory));
    }
    ~ScopedScreenServices() { ScreenServices<Services>::provide(std::move(m_previous)); }
    ScopedScreenServices(const ScopedScreenServices &) = delete;
    ScopedScreenServices &operator=(const ScopedScreenServices &) = delete;

private:
    typename ScreenServices<Services>::Factory m_previous;
};

} // namespace tavin
