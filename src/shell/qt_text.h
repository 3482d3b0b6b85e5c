#pragma once
// The crossing between the program's GBK texts and Qt's UTF-16 strings. Every text
// that reaches a widget goes through toQt(), every text read from one through fromQt().

#include "text/text.h"

#include <QString>

QString toQt(const Text& text);
Text fromQt(const QString& text);
