// Writing the results table out: the files as a CSV reader reads them back, the clipboard texts,
// failures and Cancel. No window.
#include <unistd.h>

#include <future>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "CodePage.h"
#include "ExportJob.h"
#include "TableFormatter.h"

namespace {

using Rows = std::vector<std::vector<QString>>;

// A table whose rows hold the given texts: per row the match text, then each group's text
// (nullopt for a group that took no part). All rows have the same number of groups.
ResultTable tableOf(const std::vector<std::vector<std::optional<QString>>>& rows) {
    auto subject = std::make_shared<std::u16string>();
    std::vector<std::uint32_t> spans;
    const int groups = static_cast<int>(rows.front().size()) - 1;
    for (const auto& row : rows) {
        for (const std::optional<QString>& field : row) {
            if (!field) {
                spans.push_back(MatchCollection::kUnset);
                spans.push_back(MatchCollection::kUnset);
                continue;
            }
            spans.push_back(static_cast<std::uint32_t>(subject->size()));
            subject->append(reinterpret_cast<const char16_t*>(field->utf16()), field->size());
            spans.push_back(static_cast<std::uint32_t>(subject->size()));
            subject->push_back(u' ');
        }
    }
    ResultTable table;
    table.matches = std::make_shared<MatchCollection>(subject, groups, std::move(spans));
    table.rowCount = static_cast<int>(rows.size());
    table.titles = {QStringLiteral("序号"), QStringLiteral("匹配文本 ")};
    for (int g = 1; g <= groups; ++g) {
        table.titles << QStringLiteral("子匹配文本") + QString::number(g);
    }
    return table;
}

// RFC 4180 as a spreadsheet reads it: records end with CR LF, fields are separated by separator,
// a field that starts with a double quote runs to the next lone double quote and "" inside it is
// one double quote. False for a text that breaks these rules.
bool readDelimited(const QString& text, QChar separator, Rows& rows) {
    rows.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    std::vector<QString> record;
    while (i < n) {
        QString field;
        if (text[i] == u'"') {
            for (++i;; ++i) {
                if (i >= n) {
                    return false;
                }
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field += text[i];
                }
            }
        } else {
            while (i < n && text[i] != separator && text[i] != u'\r' && text[i] != u'"') {
                field += text[i++];
            }
        }
        record.push_back(field);
        if (i < n && text[i] == separator) {
            ++i;
        } else if (text.mid(i, 2) == QStringLiteral("\r\n")) {
            i += 2;
            rows.push_back(std::move(record));
            record.clear();
        } else {
            return false;
        }
    }
    return record.empty();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString decode(const QByteArray& bytes, FileEncoding encoding) {
    if (encoding == FileEncoding::Utf8Bom) {
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        return QString::fromUtf8(bytes.mid(3));
    }
    return QString::fromStdU16String(
        textToUtf16(Text(std::string_view(bytes.data(), bytes.size()))));
}

// Runs a job to its end.
ExportJob::Outcome finish(ExportJob& job) {
    job.wait();
    return job.outcome();
}

std::vector<RowRange> all(const ResultTable& t) {
    return {{0, t.rowCount - 1}};
}

const QString kLong = QStringLiteral("长,").repeated(3000);  // 6,000 characters, past the display

const std::vector<std::vector<std::optional<QString>>> kAwkward = {
    {QStringLiteral("a\tb"), QStringLiteral("x,y"), std::nullopt},
    {QStringLiteral("say \"hi\""), QStringLiteral("line1\r\nline2"), QStringLiteral("\"")},
    {QStringLiteral("繁體中文 镕"), QString(), QStringLiteral("emoji 😀👍🏽 한국어")},
    {kLong, QStringLiteral("lone\rCR"), QStringLiteral("lone\nLF")},
    {QStringLiteral("plain"), QStringLiteral(" spaced "), QStringLiteral("'")},
};

}  // namespace

// Every awkward field survives a round trip through an RFC 4180 reader, in both formats and both
// encodings; GBK turns what it lacks into "?".
TEST(ExportFile, AwkwardFieldsRoundTrip) {
    QTemporaryDir dir;
    const ResultTable table = tableOf(kAwkward);
    for (const auto& [format, separator] :
         {std::pair{TableFormat::Csv, QChar(u',')}, std::pair{TableFormat::Tsv, QChar(u'\t')}}) {
        for (const FileEncoding encoding : {FileEncoding::Utf8Bom, FileEncoding::Gbk}) {
            SCOPED_TRACE(testing::Message()
                         << "format " << int(format) << " encoding " << int(encoding));
            const QString path = dir.filePath(QStringLiteral("结果.txt"));
            auto job = ExportJob::toFile(table, all(table), format, encoding, path, {}, {});
            ASSERT_EQ(finish(*job), ExportJob::Outcome::Done) << job->failure().toStdString();
            Rows rows;
            ASSERT_TRUE(readDelimited(decode(readAll(path), encoding), separator, rows));
            ASSERT_EQ(rows.size(), kAwkward.size() + 1);
            EXPECT_EQ(rows[0],
                      (std::vector<QString>{"序号", "匹配文本 ", "子匹配文本1", "子匹配文本2"}));
            for (std::size_t r = 0; r < kAwkward.size(); ++r) {
                std::vector<QString> expected{QString::number(r + 1)};
                for (const std::optional<QString>& field : kAwkward[r]) {
                    const QString f = field.value_or(QString());
                    expected.push_back(encoding == FileEncoding::Utf8Bom
                                           ? f
                                           : QString::fromStdU16String(utf16ThroughCodePage(
                                                 {reinterpret_cast<const char16_t*>(f.utf16()),
                                                  static_cast<std::size_t>(f.size())})));
                }
                EXPECT_EQ(rows[r + 1], expected) << "row " << r;
            }
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        }
    }
}

// The clipboard's texts: the selected rows without a header and quoted as in the files, and every
// match text unquoted, one per line.
TEST(ExportText, SelectedRowsAndMatchTexts) {
    const ResultTable table = tableOf(kAwkward);
    auto rows = ExportJob::toText(table, {{0, 0}, {2, 2}, {4, 4}}, TableFormat::Rows, {}, {});
    ASSERT_EQ(finish(*rows), ExportJob::Outcome::Done);
    EXPECT_EQ(rows->takeText(),
              QStringLiteral("1\t\"a\tb\"\t\"x,y\"\t\r\n"
                             "3\t繁體中文 镕\t\temoji 😀👍🏽 한국어\r\n"
                             "5\tplain\t spaced \t'\r\n"));
    auto texts = ExportJob::toText(table, all(table), TableFormat::MatchTexts, {}, {});
    ASSERT_EQ(finish(*texts), ExportJob::Outcome::Done);
    EXPECT_EQ(texts->takeText(), QStringLiteral("a\tb\r\nsay \"hi\"\r\n繁體中文 镕\r\n") + kLong +
                                     QStringLiteral("\r\nplain\r\n"));
}

// A failure leaves no file and no temporary file, and says why.
TEST(ExportFile, FailureLeavesNothingAndSaysWhy) {
    QTemporaryDir dir;
    const ResultTable table = tableOf(kAwkward);
    const auto failWith = [&](const QString& path) {
        auto job = ExportJob::toFile(table, all(table), TableFormat::Csv, FileEncoding::Utf8Bom,
                                     path, {}, {});
        EXPECT_EQ(finish(*job), ExportJob::Outcome::Failed);
        return job->failure();
    };
    EXPECT_EQ(failWith(dir.filePath(QStringLiteral("没有/结果.csv"))),
              QStringLiteral("文件夹“%1”不存在")
                  .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("没有")))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("子")));
    EXPECT_TRUE(
        failWith(dir.filePath(QStringLiteral("子"))).endsWith(QStringLiteral("是一个文件夹")));
    if (geteuid() != 0) {  // root writes anywhere
        const QString locked = dir.filePath(QStringLiteral("只读"));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("只读")));
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(
            failWith(locked + QStringLiteral("/x.csv")).startsWith(QStringLiteral("没有在文件夹")));
        EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QFile::setPermissions(
            locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Cancel in the middle leaves the target as it was and removes the temporary file; a link is
// followed to its target.
TEST(ExportFile, CancelKeepsTheOldFileAndALinkIsFollowed) {
    QTemporaryDir dir;
    std::vector<std::vector<std::optional<QString>>> many(
        20'000, {QStringLiteral("abc"), QStringLiteral("d,e")});
    const ResultTable table = tableOf(many);
    const QString target = dir.filePath(QStringLiteral("old.csv"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    auto job = ExportJob::toFile(table, all(table), TableFormat::Csv, FileEncoding::Utf8Bom, target,
                                 {}, {});
    job.reset();  // cancelled at once, maybe before it started
    EXPECT_EQ(readAll(target), QByteArray("old"));
    ExportJob::Options options;
    options.chunkRows = 100;
    bool started = false;
    // The worker may call afterChunk before toFile returns: hand it the job through a promise.
    std::promise<ExportJob*> handOver;
    std::shared_future<ExportJob*> jobOf = handOver.get_future().share();
    options.afterChunk = [&, jobOf](int done) {
        started = true;
        EXPECT_EQ(done, 100);
        jobOf.get()->cancel();
    };
    job = ExportJob::toFile(table, all(table), TableFormat::Csv, FileEncoding::Utf8Bom, target, {},
                            options);
    handOver.set_value(job.get());
    EXPECT_EQ(finish(*job), ExportJob::Outcome::Cancelled);
    EXPECT_TRUE(started);
    EXPECT_LT(job->rowsDone(), job->rowTotal());
    EXPECT_EQ(readAll(target), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.csv"});

    const QString link = dir.filePath(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(target, link));
    job = ExportJob::toFile(table, {{0, 1}}, TableFormat::Csv, FileEncoding::Utf8Bom, link, {}, {});
    ASSERT_EQ(finish(*job), ExportJob::Outcome::Done);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(
        readAll(target),
        QByteArray("\xEF\xBB\xBF序号,匹配文本 ,子匹配文本1\r\n1,abc,\"d,e\"\r\n2,abc,\"d,e\"\r\n"));
}
