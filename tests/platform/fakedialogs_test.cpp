#include "fakedialogs.h"

#include <gtest/gtest.h>

TEST(FakeDialogs, AnswersInOrderAndRecordsWhatWasShown) {
    FakeDialogs d;
    d.messageAnswers = {Dialogs::Answer::Yes};
    d.chooseAnswers = {1};
    d.inputAnswers = {QString("Mail")};
    EXPECT_EQ(d.message(nullptr, "Orvane", "Exit Orvane?", Dialogs::Icon::Question, Dialogs::Buttons::YesNo),
              Dialogs::Answer::Yes);
    // Nothing queued: a question is answered No, a notice Ok; never blocks.
    EXPECT_EQ(d.message(nullptr, "Orvane", "again?", Dialogs::Icon::Question, Dialogs::Buttons::YesNo),
              Dialogs::Answer::No);
    EXPECT_EQ(d.message(nullptr, "t", "notice"), Dialogs::Answer::Ok);
    EXPECT_EQ(d.choose(nullptr, "Vantrel", "Close?", 4, {"Ok", "Cancel"}), 1);
    EXPECT_EQ(d.input(nullptr, "Vantrel", "Type the name you want", ""), QString("Mail"));
    EXPECT_FALSE(d.input(nullptr, "Vantrel", "again", "").has_value());
    ASSERT_EQ(d.shown.size(), 6);
    EXPECT_EQ(d.shown[0].text, "Exit Orvane?");
    EXPECT_EQ(d.shown[3].picture, 4);
    EXPECT_EQ(d.shown[3].captions, QStringList({"Ok", "Cancel"}));
}
