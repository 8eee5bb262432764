#include "fakedialogs.h"

#include <QWidget>

namespace {
// GCC 12 warns falsely about moving out of an engaged std::optional<QString>.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
template <typename T, typename D>
T next(std::deque<T>& queue, D fallback) {
    if (queue.empty()) return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
#pragma GCC diagnostic pop
}  // namespace

Dialogs::Answer FakeDialogs::message(QWidget* parent, const QString& title, const QString& text, Icon icon,
                                     Buttons buttons) {
    shown.push_back({"message", title, text, icon, buttons, 0, {}});
    shown.back().centredOnShownWindow = !parent || parent->window()->isVisible();
    return next(messageAnswers, buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel
                                    ? Answer::No
                                    : (buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel));
}

int FakeDialogs::choose(QWidget*, const QString& title, const QString& text, int picture,
                        const QStringList& captions) {
    shown.push_back({"choose", title, text, Icon::None, Buttons::Ok, picture, captions});
    return next(chooseAnswers, 0);
}

std::optional<QString> FakeDialogs::input(QWidget*, const QString& title, const QString& prompt,
                                          const QString& defaultText) {
    shown.push_back({"input", title, prompt, Icon::None, Buttons::OkCancel, 0, {defaultText}});
    return next(inputAnswers, std::optional<QString>());
}

std::optional<QString> FakeDialogs::openFile(QWidget*, const FileChoice& choice) {
    shown.push_back({"open", choice.title, choice.filter, Icon::None, Buttons::OkCancel, 0, {}});
    return next(fileAnswers, std::optional<QString>());
}

std::optional<QString> FakeDialogs::saveFile(QWidget*, const FileChoice& choice) {
    shown.push_back({"save", choice.title, choice.filter, Icon::None, Buttons::OkCancel, 0, {}});
    return next(fileAnswers, std::optional<QString>());
}

std::optional<QColor> FakeDialogs::colour(QWidget*, const QColor&) {
    shown.push_back({"colour", {}, {}, Icon::None, Buttons::OkCancel, 0, {}});
    return next(colourAnswers, std::optional<QColor>());
}

bool FakeDialogs::print(QWidget*, QPrinter&, PrintChoice& choice) {
    shown.push_back({"print", {}, {}, Icon::None, Buttons::OkCancel, 0, {}, choice.offerSelection});
    choice.selectionChosen = choice.offerSelection && printSelection;
    return next(printAnswers, false);
}
