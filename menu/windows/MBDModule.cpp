#include "MBDModule.h"

#include "MFormDeluxe.h"

namespace MBDModule {

short result = 0;

short show(QWidget* parent, const QString& text, const QString& caption0, const QString& caption1,
           const QString& caption2, short picture, const QString& title) {
    MFormDeluxe box(parent);
    result = static_cast<short>(box.ask(text, {caption0, caption1, caption2}, picture, title));
    return result;
}

}  // namespace MBDModule

int DeluxeDialogs::choose(QWidget* parent, const QString& title, const QString& text, int picture,
                          const QStringList& captions) {
    return MBDModule::show(parent, text, captions.value(0), captions.value(1), captions.value(2),
                           static_cast<short>(picture), title);
}
