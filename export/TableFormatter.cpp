/*
 * Turns the stored rows of a ResultTable into text lines, appended to a caller's QString.
 * appendRow takes each group's text straight out of the shared subject string by its start and end
 * positions, without a per-field copy. appendField quotes Csv, Tsv and Rows fields that need it
 * and leaves MatchTexts text untouched.
 */
#include "TableFormatter.h"

#include <string>

namespace {

bool needsQuotes(QStringView field) {
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\r' || u == u'\n' || u == u',' || u == u'"') {
            return true;
        }
    }
    return false;
}

// Decimal digits without a temporary string: this runs once per row of millions.
void appendNumber(int n, QString& out) {
    // Filled from the end backwards, so k stops at the first digit: 407 fills the last three slots
    // with 4, 0, 7 and 12 - k is 3.
    char16_t digits[12];
    int k = 12;
    do {
        digits[--k] = static_cast<char16_t>(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    out.append(reinterpret_cast<const QChar*>(digits + k), 12 - k);
}

}  // namespace

void TableFormatter::appendField(QStringView field, QString& out) const {
    if (format_ == TableFormat::MatchTexts || !needsQuotes(field)) {
        out.append(field);
        return;
    }
    out.append(u'"');
    qsizetype from = 0;
    // Each pass copies up to and including the next quote, then adds a second one, so a"b is
    // written as "a""b".
    for (qsizetype quote = field.indexOf(u'"'); quote >= 0; quote = field.indexOf(u'"', from)) {
        out.append(field.mid(from, quote + 1 - from));
        out.append(u'"');
        from = quote + 1;
    }
    out.append(field.mid(from));
    out.append(u'"');
}

void TableFormatter::appendHeader(QString& out) const {
    const QChar separator = format_ == TableFormat::Csv ? u',' : u'\t';
    for (qsizetype c = 0; c < table_.titles.size(); ++c) {
        if (c > 0) {
            out.append(separator);
        }
        appendField(table_.titles[c], out);
    }
    out.append(u"\r\n");
}

void TableFormatter::appendRow(int row, QString& out) const {
    const MatchCollection& matches = *table_.matches;
    const std::u16string& subject = *matches.subject();
    const auto group = [&](int g) {
        if (g > matches.groupCount() || !matches.isSet(row, g)) {
            return QStringView();
        }
        const std::uint32_t start = matches.start(row, g);
        return QStringView(subject.data() + start,
                           static_cast<qsizetype>(matches.end(row, g) - start));
    };
    if (format_ == TableFormat::MatchTexts) {
        out.append(group(0));
        out.append(u"\r\n");
        return;
    }
    const QChar separator = format_ == TableFormat::Csv ? u',' : u'\t';
    appendNumber(row + 1, out);
    for (qsizetype c = 1; c < table_.titles.size(); ++c) {
        out.append(separator);
        appendField(group(static_cast<int>(c - 1)), out);
    }
    out.append(u"\r\n");
}
