// Where the dialer's HTML help is: beside the program (<prefix>/bin/dialer
// finds <prefix>/help/dialer or <prefix>/share/ombrel/help). Empty when
// there is none.
#pragma once

#include <QString>

QString findHelpFolder();
