// Model texts are Latin-1, one byte per character; Qt works in UTF-16.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform::qt {

inline QString FromLatin1(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// As shown on screen: "\r\n" and a lone "\n" break the line once, a lone "\r" shows nothing.
inline QString FromLatin1ShownText(std::string_view text) {
    QString shown = FromLatin1(text);
    shown.remove(QLatin1Char('\r'));
    return shown;
}

// False when the text holds a character Latin-1 cannot represent.
inline bool ToLatin1(const QString& text, std::string& out) {
    for (QChar ch : text)
        if (ch.unicode() > 0xFF) return false;
    const QByteArray bytes = text.toLatin1();
    out.assign(bytes.constData(), std::size_t(bytes.size()));
    return true;
}

}  // namespace platform::qt
