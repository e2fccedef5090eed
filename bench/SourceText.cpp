/*
 * Builds a pseudo-random text from a Mersenne Twister with a fixed seed, so every run yields the
 * same characters. Each token is drawn by kind and its size in code page 936 is added up, one byte
 * for ASCII and two for anything else. Generation stops once that count reaches the target, so the
 * text overshoots by at most one token and its separator.
 */
#include "SourceText.h"

#include <random>

QString makeSource(int megabytes) {
    std::mt19937 rng(12345);
    const QString chinese = QStringLiteral(
        "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下"
        "过"
        "子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两"
        "体制"
        "机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内"
        "数正");
    const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    const qsizetype target = static_cast<qsizetype>(megabytes) * 1000 * 1000;
    QString text;
    // The UTF-16 length never exceeds the counted bytes, since each character counts at least one,
    // so this reservation holds the whole text.
    text.reserve(target + 200);
    qsizetype bytes = 0;  // size in code page 936
    int lineLength = 0;
    while (bytes < target) {
        // Out of 100: 0–69 give a word of 1–6 letters, 70–87 two to four Chinese characters, 88–95
        // a number pair, 96–99 an e-mail address.
        const int kind = static_cast<int>(rng() % 100);
        QString token;
        if (kind < 70) {
            const int n = 1 + static_cast<int>(rng() % 6);
            for (int i = 0; i < n; ++i) {
                token += QLatin1Char(letters[rng() % 26]);
            }
        } else if (kind < 88) {
            const int n = 2 + static_cast<int>(rng() % 3);
            for (int i = 0; i < n; ++i) {
                token += chinese[static_cast<qsizetype>(rng() % chinese.size())];
            }
        } else if (kind < 96) {
            token =
                QString::number(rng() % 10000) + QLatin1Char('-') + QString::number(rng() % 100000);
        } else {
            token = QStringLiteral("user%1@mail%2.com").arg(rng() % 1000).arg(rng() % 50);
        }
        for (QChar c : token) {
            bytes += c.unicode() < 0x80 ? 1 : 2;
        }
        text += token;
        lineLength += static_cast<int>(token.size()) + 1;
        if (lineLength >= 80) {
            text += QLatin1Char('\n');
            bytes += 2;  // CR LF in the editor's text
            lineLength = 0;
        } else {
            text += QLatin1Char(' ');
            bytes += 1;
        }
    }
    return text;
}
