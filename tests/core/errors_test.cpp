/*
 * Pins the text each kind of error turns into, once through textFormOf on an exception_ptr and
 * once through what(). Both must give the same form, since either may end up in front of a reader.
 */
#include "core/app_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tavin;

TEST(Errors, PrintedTexts)
{
    // Each error is held as an exception_ptr, so its static type is gone and textFormOf has to
    // find the type itself. The int shows that a thrown value which is no std::exception still
    // gets a text.
    struct Case {
        std::exception_ptr error;
        QString text;
    } cases[] = {
        {std::make_exception_ptr(AppException("boom")), "Exception: boom"},
        {std::make_exception_ptr(FormatException("bad link")), "FormatException: bad link"},
        {std::make_exception_ptr(StateError("not ready")), "Bad state: not ready"},
        {std::make_exception_ptr(TypedException("PaymentApiException", "no money", QString("insufficient_funds"))),
         "PaymentApiException(insufficient_funds): no money"},
        {std::make_exception_ptr(TypedException("RouteConfigException", "quota")), "RouteConfigException: quota"},
        {std::make_exception_ptr(GrpcStatusError(16, std::nullopt)),
         "gRPC Error (code: 16, codeName: UNAUTHENTICATED, message: null)"},
        {std::make_exception_ptr(std::runtime_error("plain")), "Exception: plain"},
        {std::make_exception_ptr(42), "Exception: unknown error"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textFormOf(c.error), c.text);
}

TEST(Errors, WhatMatchesPrintedText)
{
    const StateError error("x");
    EXPECT_STREQ(error.what(), "Bad state: x");
    // The code stands in brackets only when one is given: "Name(c): m" here,
    // "RouteConfigException: quota" above.
    const TypedException typed("Name", "m", QString("c"));
    EXPECT_STREQ(typed.what(), "Name(c): m");
}
