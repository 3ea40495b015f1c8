// Key names: SDL agrees with the table the headless backend uses, and turns every name into its key.
#include <gtest/gtest.h>

#include "platform/input_device.h"
#include "platform/key_names.h"

TEST(KeyNames, SdlGivesEveryTabledNameItsKey) {
    for (int i = 0; i < KEY_NAME_COUNT; ++i)
        EXPECT_EQ(KeyCodeForName(KEY_NAMES[i].name), KEY_NAMES[i].code) << KEY_NAMES[i].name;
}

TEST(KeyNames, CaseDoesNotMatterAndUnknownNamesGiveNoKey) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"left ctrl", DIK_LCONTROL}, {"SPACE", DIK_SPACE}, {"f12", DIK_F12}, {"Keypad +", DIK_ADD},
        {"Left Kontrol", 0}, {"", 0}, {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyCodeForName(c.name), c.code) << (c.name ? c.name : "null");
}
