// The program's message boxes as a person sees and answers them: Chinese buttons, and the
// answer of the button pressed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "platform/message_box.h"

namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

// Presses the button with that text in the box shown next, recording the box's buttons.
void pressWhenShown(const QString& press, QStringList& seen) {
    QTimer::singleShot(50, [press, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            seen << button->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == press)
                QTest::mouseClick(button, Qt::LeftButton);
    });
}

TEST(MessageBox, ButtonsAreChineseAndTheirAnswersCount) {
    const struct {
        MsgButtons buttons;
        const char* press;
        MsgResult answer;
    } cases[] = {{MsgButtons::YesNo, "是(&Y)", MsgResult::Yes},
                 {MsgButtons::YesNo, "否(&N)", MsgResult::No},
                 {MsgButtons::Ok, "确定", MsgResult::Ok}};
    for (const auto& c : cases) {
        QStringList seen;
        pressWhenShown(QString::fromUtf8(c.press), seen);
        EXPECT_EQ(platform::ShowMessage("点击是将立即下载更新", "咕嘟小游戏更新提示",
                                        MsgIcon::Information, c.buttons),
                  c.answer)
            << c.press;
        seen.sort();
        EXPECT_EQ(seen, c.buttons == MsgButtons::YesNo ? QStringList({"否(&N)", "是(&Y)"})
                                                       : QStringList{"确定"});
    }
}

}  // namespace
