/*
 * Checks which observers a notification reaches, in what order, and what happens when the list of
 * observers changes during a post. Observers are callbacks registered under an address, with an
 * optional name and sender as filters. The tests post to a center of their own, so no registration
 * leaks from one to another, and they judge delivery by what the callbacks record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/String.h"

using kit::Notification;
using kit::NotificationCenter;

namespace {

// Adds nothing to its base; the tests need only distinct senders to compare by address.
struct Poster : kit::Object {};

TEST(NotificationCenter, FiltersByNameAndObject) {
    NotificationCenter center;
    Poster a, b;
    std::vector<std::string> got;
    // These stand for the observers' identities. Only their addresses are used, and their values
    // never change.
    int any = 0, byName = 0, byObject = 0, byBoth = 0;
    center.addObserver(&any, [&](const Notification&) { got.push_back("any"); });
    center.addObserver(
        &byName, [&](const Notification&) { got.push_back("name"); }, "Changed");
    // The empty name leaves the name open, so only the sender &a filters here.
    center.addObserver(
        &byObject, [&](const Notification&) { got.push_back("object"); }, {}, &a);
    center.addObserver(
        &byBoth, [&](const Notification&) { got.push_back("both"); }, "Changed", &a);

    // The expected lists follow the order of registration, so the comparison checks order as well
    // as choice. A null sender does not match an observer that asked for one: "Changed" from
    // nullptr reaches "any" and "name" but not "both".
    struct Case {
        const char* name;
        kit::Object* object;
        std::vector<std::string> expected;
    } cases[] = {
        {"Changed", &a, {"any", "name", "object", "both"}},
        {"Changed", &b, {"any", "name"}},
        {"Changed", nullptr, {"any", "name"}},
        {"Other", &a, {"any", "object"}},
        {"Other", nullptr, {"any"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.object == &a ? " a" : c.object ? " b" : " nil"));
        got.clear();
        center.postNotificationName(c.name, c.object);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(NotificationCenter, DeliversObjectAndUserInfo) {
    NotificationCenter center;
    Poster a;
    int observer = 0;
    // Only compared with null after the post and not read through, as the notification need not
    // outlive its delivery.
    const Notification* seen = nullptr;
    std::string info;
    center.addObserver(&observer, [&](const Notification& n) {
        seen = &n;
        EXPECT_EQ(n.name(), "TBPageChangedNotification");
        EXPECT_EQ(n.object(), &a);
        // If the cast gives null, info stays empty and the last check fails.
        if (auto* s = kit::cast<kit::String>(n.userInfo())) info = s->string();
    });
    center.postNotificationName("TBPageChangedNotification", &a,
                                kit::String::stringWithString("page 2"));
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(info, "page 2");
}

TEST(NotificationCenter, RemovalDuringDeliveryIsSafe) {
    NotificationCenter center;
    int first = 0, second = 0, third = 0, late = 0;
    int calls1 = 0, calls2 = 0, calls3 = 0, callsLate = 0;
    // The first observer removes itself and the second, and adds a new one.
    center.addObserver(
        &first,
        [&](const Notification&) {
            ++calls1;
            // The callback takes out its own entry while it runs, and the lines below still use
            // its captures. The center must therefore keep the callable alive until it returns.
            center.removeObserver(&first);
            center.removeObserver(&second);
            center.addObserver(
                &late, [&](const Notification&) { ++callsLate; }, "N");
        },
        "N");
    center.addObserver(
        &second, [&](const Notification&) { ++calls2; }, "N");
    center.addObserver(
        &third, [&](const Notification&) { ++calls3; }, "N");

    center.postNotificationName("N");
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(calls2, 0);  // removed before its turn
    EXPECT_EQ(calls3, 1);
    EXPECT_EQ(callsLate, 0);  // added during delivery: from the next post on

    // By now only third and late are registered, so calls3 goes from 1 to 2, callsLate from 0 to
    // 1, and two observers are counted.
    center.postNotificationName("N");
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(calls3, 2);
    EXPECT_EQ(callsLate, 1);
    EXPECT_EQ(center.observerCount(), 2u);
}

TEST(NotificationCenter, RemovesOnlyMatchingEntries) {
    NotificationCenter center;
    Poster a, b;
    int observer = 0, calls = 0;
    auto count = [&](const Notification&) { ++calls; };
    // One observer holds three entries, which differ by name or sender, so a removal must compare
    // all that it is given.
    center.addObserver(&observer, count, "X", &a);
    center.addObserver(&observer, count, "X", &b);
    center.addObserver(&observer, count, "Y");
    center.removeObserver(&observer, "X", &a);
    center.postNotificationName("X", &a);
    EXPECT_EQ(calls, 0);
    center.postNotificationName("X", &b);
    EXPECT_EQ(calls, 1);
    center.removeObserver(&observer, "X", nullptr);  // every object
    // No entry for "X" is left, so only the post of "Y" counts and calls goes from 1 to 2.
    center.postNotificationName("X", &b);
    center.postNotificationName("Y");
    EXPECT_EQ(calls, 2);
    center.removeObserver(&observer);
    EXPECT_EQ(center.observerCount(), 0u);
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}  // namespace
