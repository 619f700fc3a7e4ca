// The up-down control: its arrows send the notification with the Windows sign (up -1,
// down +1), a handler's non-zero result keeps the position, and a disabled control sends
// nothing.
#include "platform/UpDownControl.h"

#include <gtest/gtest.h>

#include <QToolButton>

#include <vector>

TEST(UpDownControl, ArrowsSendTheSignedDeltaOfThePosition)
{
    platform::CUpDownControl upDown;
    std::vector<std::pair<int, int>> seen; // (iPos, iDelta)
    bool refuse = false;
    upDown.SetHandler([&](NMUPDOWN& notify) {
        seen.emplace_back(notify.iPos, notify.iDelta);
        notify.result = refuse ? 1 : 0;
    });
    upDown.UpButton()->click();
    upDown.UpButton()->click();
    upDown.DownButton()->click();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, -1}, {-1, -1}, {-2, 1}}));
    EXPECT_EQ(upDown.Position(), -1);
    refuse = true;
    upDown.PressUp();
    EXPECT_EQ(upDown.Position(), -1);
    upDown.setEnabled(false);
    upDown.UpButton()->click();
    upDown.PressDown();
    EXPECT_EQ(seen.size(), 4u);
}
