// Scripted answers for tests. Each call records what was shown and takes the
// next queued answer of its kind; with none queued it answers a default so a
// test never blocks: Ok for an Ok box, No for yes/no boxes, Cancel for other
// boxes, the first button of a chooser, Cancel for inputs, files and colours,
// and false (cancelled) for the print dialog.
#pragma once

#include "dialogs.h"

#include <QList>
#include <deque>

class FakeDialogs : public Dialogs {
public:
    struct Shown {
        QString kind;      // "message", "choose", "input", "open", "save", "colour", "print"
        QString title;
        QString text;      // message text or input prompt
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        int picture = 0;
        QStringList captions;
        bool offeredSelection = false;   // print: the "selection" range was offered
        // message: the box had a window on screen to centre on (its parent
        // was shown), or none at all (centred on the screen).
        bool centredOnShownWindow = true;
    };

    std::deque<Answer> messageAnswers;
    std::deque<int> chooseAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<std::optional<QString>> fileAnswers;      // open and save alike
    std::deque<std::optional<QColor>> colourAnswers;
    std::deque<bool> printAnswers;                       // default false
    bool printSelection = false;                         // reported when the choice offers it
    QList<Shown> shown;
    QString clipboard;

    const Shown* last() const { return shown.isEmpty() ? nullptr : &shown.back(); }

    Answer message(QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::None,
                   Buttons buttons = Buttons::Ok) override;
    int choose(QWidget*, const QString& title, const QString& text, int picture,
               const QStringList& captions) override;
    std::optional<QString> input(QWidget*, const QString& title, const QString& prompt,
                                 const QString& defaultText) override;
    std::optional<QString> openFile(QWidget*, const FileChoice& choice) override;
    std::optional<QString> saveFile(QWidget*, const FileChoice& choice) override;
    std::optional<QColor> colour(QWidget*, const QColor& initial) override;
    bool print(QWidget*, QPrinter& printer, PrintChoice& choice) override;
    void setClipboardText(const QString& text) override { clipboard = text; }
    QString clipboardText() override { return clipboard; }
};
