// Every modal question, file choice, colour choice and the clipboard go
// through this seam, so tests answer them with scripted replies
// (FakeDialogs) and nothing modal ever blocks a test.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;
class QPrinter;

class Dialogs {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    // Standard button sets of the Windows message box.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
    enum class Answer { Ok, Cancel, Yes, No, Retry };

    struct FileChoice {
        QString title;
        QString filter;            // Qt form: "BOK files (*.bok)"
        QString defaultSuffix;     // without the dot
        QString folder;            // starting folder or file
        bool confirmOverwrite = true;
    };

    struct PrintChoice {
        bool offerSelection = false;   // show the "selection" range
        bool selectionChosen = false;  // out: the user chose "selection"
    };

    virtual ~Dialogs() = default;

    virtual Answer message(QWidget* parent, const QString& title, const QString& text,
                           Icon icon = Icon::None, Buttons buttons = Buttons::Ok) = 0;

    // A box with caller-chosen button captions (up to three); returns the
    // index of the clicked one (0 for the first). `picture` is the program's
    // own picture number, free for the real form to interpret.
    virtual int choose(QWidget* parent, const QString& title, const QString& text,
                       int picture, const QStringList& captions) = 0;

    // nullopt on Cancel.
    virtual std::optional<QString> input(QWidget* parent, const QString& title,
                                         const QString& prompt, const QString& defaultText) = 0;
    virtual std::optional<QString> openFile(QWidget* parent, const FileChoice& choice) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, const FileChoice& choice) = 0;
    virtual std::optional<QColor> colour(QWidget* parent, const QColor& initial) = 0;
    // Shows the print dialog for `printer`; false on Cancel.
    virtual bool print(QWidget* parent, QPrinter& printer, PrintChoice& choice) = 0;

    virtual void setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() = 0;
};

// The real dialogs: QMessageBox, QInputDialog, QFileDialog, QColorDialog,
// QPrintDialog, QClipboard.
class QtDialogs : public Dialogs {
public:
    Answer message(QWidget* parent, const QString& title, const QString& text,
                   Icon icon = Icon::None, Buttons buttons = Buttons::Ok) override;
    int choose(QWidget* parent, const QString& title, const QString& text, int picture,
               const QStringList& captions) override;
    std::optional<QString> input(QWidget* parent, const QString& title, const QString& prompt,
                                 const QString& defaultText) override;
    std::optional<QString> openFile(QWidget* parent, const FileChoice& choice) override;
    std::optional<QString> saveFile(QWidget* parent, const FileChoice& choice) override;
    std::optional<QColor> colour(QWidget* parent, const QColor& initial) override;
    bool print(QWidget* parent, QPrinter& printer, PrintChoice& choice) override;
    void setClipboardText(const QString& text) override;
    QString clipboardText() override;
};
