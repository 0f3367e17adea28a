/*
 * Checks the shared push notification, push messaging and map services objects. State set through
 * shared() stays for the rest of the process.
 */
#include "platform/services/PushNotifications.h"
#include "platform/services/MapServices.h"
#include "platform/services/PushMessaging.h"

#include <gtest/gtest.h>

TEST(PushNotificationsTest, RemoteNotificationsCallTheirFetchHandlerOnceWithTheResult) {
    auto& push = services::PushNotifications::shared();
    std::vector<ui::BackgroundFetchResult> results;
    // A payload with content calls its handler with newData and an empty one with noData; the
    // third has no handler yet is still stored, giving 3 notifications but 2 results.
    push.didReceiveRemoteNotification({{"aps", {{"alert", "hi"}}}},
                                      [&](ui::BackgroundFetchResult r) { results.push_back(r); });
    push.didReceiveRemoteNotification(nlohmann::json::object(),
                                      [&](ui::BackgroundFetchResult r) { results.push_back(r); });
    push.didReceiveRemoteNotification({{"id", 3}}, {});
    EXPECT_EQ(results, (std::vector{ui::BackgroundFetchResult::newData, ui::BackgroundFetchResult::noData}));
    ASSERT_EQ(push.remoteNotifications().size(), 3u);
    EXPECT_EQ(push.remoteNotifications()[0]["aps"]["alert"], "hi");

    push.didReceiveLocalNotification({{"alertBody", "Reminder"}});
    ASSERT_EQ(push.localNotifications().size(), 1u);
    services::PushMessaging::shared().didRegisterUserNotificationSettings({{"types", 7}});
    EXPECT_EQ(services::PushMessaging::shared().registeredSettings(), (nlohmann::json{{"types", 7}}));
}

TEST(PushNotificationsTest, TheMapSdkRefusesAnEmptyKeyAndKeepsTheLastOne) {
    auto& maps = services::MapServices::shared();
    // An empty key is refused and not stored. Each later key replaces apiKey(), and every accepted
    // key is listed in order.
    EXPECT_FALSE(maps.provideAPIKey(""));
    EXPECT_FALSE(maps.apiKey());
    EXPECT_TRUE(maps.provideAPIKey("first"));
    EXPECT_TRUE(maps.provideAPIKey("second"));
    EXPECT_EQ(maps.apiKey(), "second");
    EXPECT_EQ(maps.providedKeys(), (std::vector<std::string>{"first", "second"}));
}
