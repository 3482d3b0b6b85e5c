#include "shell/qt_text.h"

#include "platform/codepage/codepage.h"

QString toQt(const Text& text) {
    std::u16string wide = codepage::localToUtf16(text);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

Text fromQt(const QString& text) {
    return codepage::utf16ToLocal(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}
