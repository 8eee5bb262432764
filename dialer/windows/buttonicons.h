// The pictures of the main window's buttons, drawn in code so they look the
// same on every desktop and need no icon theme.
#pragma once

#include <QIcon>

enum class ButtonPicture { Add, Delete, Dial, Find, Print, Update, Hide, Exit, Mail, Web };

QIcon buttonIcon(ButtonPicture picture);
