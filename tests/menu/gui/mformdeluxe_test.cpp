#include "MBDModule.h"
#include "MFormDeluxe.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs `act` on the box once it is up and modal.
void whenShown(std::function<void(MFormDeluxe*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* box = qobject_cast<MFormDeluxe*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start(10);
}

void clickSlot(MFormDeluxe* box, int i) { QTest::mouseClick(box->Pic1[i], Qt::LeftButton); }

}  // namespace

TEST(MFormDeluxe, OneCaptionShowsOneButtonAndClickingItLeavesZero) {
    MBDModule::result = 7;
    std::array<bool, 3> visible{};
    QString title, text;
    whenShown([&](MFormDeluxe* box) {
        for (int i = 0; i < 3; ++i) visible[i] = box->Pic1[i]->isVisible();
        title = box->Label3->text();
        text = box->Label2->text();
        clickSlot(box, 0);
    });
    EXPECT_EQ(MBDModule::show(nullptr, "Entry added", "Ok", "", "", 2, "Vantrel"), 0);
    EXPECT_EQ(MBDModule::result, 0);
    EXPECT_EQ(visible, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(title, "Vantrel   ");
    EXPECT_EQ(text, "Entry added");
}

TEST(MFormDeluxe, OkAndCancelSitSideBySideAndCancelLeavesOne) {
    QRect ok, cancel;
    QString captions;
    whenShown([&](MFormDeluxe* box) {
        ok = box->Pic1[0]->geometry();
        cancel = box->Pic1[1]->geometry();
        captions = box->Label1[0]->text() + "|" + box->Label1[1]->text();
        clickSlot(box, 1);
    });
    EXPECT_EQ(MBDModule::show(nullptr, "Close?", "Ok", "Cancel", "", 4, "Vantrel"), 1);
    EXPECT_EQ(MBDModule::result, 1);
    EXPECT_EQ(captions, "Ok|Cancel");
    EXPECT_EQ(ok.top(), cancel.top());
    EXPECT_LT(ok.right(), cancel.left());
}

TEST(MFormDeluxe, KeyboardAnswersFocusedSlotAndEscapeTheLastShown) {
    struct Case { int key; int expected; };
    for (Case c : {Case{Qt::Key_Return, 0}, Case{Qt::Key_Escape, 2}}) {
        whenShown([&](MFormDeluxe* box) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key(c.key)); });
        EXPECT_EQ(MBDModule::show(nullptr, "Three", "Sorry !", "Mmmm...", "Ok !", 3, "Vantrel"), c.expected) << c.key;
    }
}

TEST(MFormDeluxe, EveryPictureCallersUseExists) {
    MFormDeluxe box;
    for (int n : {2, 3, 4, 9}) EXPECT_FALSE(box.ImageList1.value(n - 1).isNull()) << n;
}

TEST(DeluxeDialogs, ChooseAsksTheLaunchersBox) {
    DeluxeDialogs dialogs;
    QString shownTitle;
    whenShown([&](MFormDeluxe* box) {
        shownTitle = box->windowTitle();
        clickSlot(box, 1);
    });
    EXPECT_EQ(dialogs.choose(nullptr, "Vantrel", "Close?", 4, {"Ok", "Cancel"}), 1);
    EXPECT_EQ(shownTitle, "Vantrel");
}
