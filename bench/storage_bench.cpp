// Text storage candidates for the editor, on the shapes of text users load: load time, resident
// memory against the text's UTF-16 size, one-character edits at the start, middle and end, line
// queries, sequential and block reads, and the flat copy the match run reads.
//
// Times are the calling thread's CPU time (wall clock beside load and toPlainText), since other
// processes share the machine.
//
// Usage: storage_bench [shape-index [candidate-index]]; without arguments every shape and
// candidate, each in a process of its own so that memory figures do not mix.

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include "TextDocument.h"
#include "TextStorage.h"
#include "Timing.h"
#include "storage/ChunkStorage.h"
#include "storage/FlatStorage.h"

namespace {

struct Shape {
    const char* name;
    qint64 bytes;   // page size, a Chinese character counted as two bytes
    int lineBytes;  // average line length in bytes, 0 for one line
};

const Shape kShapes[] = {
    {"50 MB, one line", 50'000'000, 0},
    {"250 MiB, one line", 250ll << 20, 0},
    {"250 MiB, 5.2 M lines", 250ll << 20, 50},
    {"20 MB, 1.76 M lines", 20'000'000, 11},
};

double rssMb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(static_cast<int>(qstrlen(key)))
                       .trimmed()
                       .split(' ')
                       .first()
                       .toDouble() /
                   1024.0;
        }
    }
    return 0;
}

// A block of ASCII words and Chinese, with a line break after lines of random length around
// lineBytes, repeated up to the page size.
QString makePage(const Shape& shape) {
    std::mt19937 rng(7);
    const QString chinese = QStringLiteral(
        "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动");
    QString block;
    qint64 blockBytes = 0;
    int line = 0;
    int lineTarget = shape.lineBytes;
    while (blockBytes < (4 << 20)) {
        QChar c = rng() % 5 == 0 ? chinese[rng() % chinese.size()]
                                 : QChar(u'a' + static_cast<char16_t>(rng() % 27));
        if (c == QChar(u'a' + 26)) {
            c = u' ';
        }
        const int b = c.unicode() < 0x80 ? 1 : 2;
        if (shape.lineBytes > 0 && line + b > lineTarget) {
            block += u'\n';
            blockBytes += 1;
            line = 0;
            lineTarget = shape.lineBytes / 2 + static_cast<int>(rng() % shape.lineBytes);
            continue;
        }
        block += c;
        blockBytes += b;
        line += b;
    }
    QString page;
    const qint64 copies = shape.bytes / blockBytes;
    page.reserve(block.size() * (copies + 1));
    for (qint64 i = 0; i < copies; ++i) {
        page += block;
    }
    const qint64 restBytes = shape.bytes - copies * blockBytes;
    page += QStringView(block).first(static_cast<qsizetype>(block.size() * restBytes / blockBytes));
    return page;
}

// The document as a storage, so that its own costs (normalising, undo records) show.
class DocumentStorage {
public:
    int length() const { return doc_.length(); }
    int lineCount() const { return doc_.lineCount(); }
    int lineStart(int line) const { return doc_.lineStart(line); }
    int lineOf(int position) const { return doc_.lineOf(position); }
    QChar at(int position) const { return doc_.at(position); }
    QString text(int position, int count) const { return doc_.text(position, count); }
    QString toPlainText() const { return doc_.toPlainText(); }
    void replace(int position, int removed, const QString& text) {
        doc_.replace(position, removed, text);
    }
    void reset(const QString& text) { doc_.resetText(text); }

private:
    TextDocument doc_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class S>
void measure(const char* candidate, const Shape& shape) {
    const double base = rssMb("VmRSS:");
    QString page = makePage(shape);
    const double utf16 = page.size() * 2 / 1048576.0;
    const double withPage = rssMb("VmRSS:");
    S s;
    const Timing load = timed([&] { s.reset(page); });
    page = QString();
    const double rss = rssMb("VmRSS:") - base;
    const double peak = rssMb("VmHWM:") - base;
    const int n = s.length();
    const QString x = QStringLiteral("x");
    const QString none;

    // One-character insert and delete at the start, middle and end; the first edit apart.
    auto edit = [&](int p, int removed, const QString& t) {
        return timed([&] { s.replace(p, removed, t); }).cpu * 1000;
    };
    const double firstEdit = edit(n / 2, 0, x);
    edit(n / 2, 1, none);
    double ins[3];
    double del[3];
    const int where[3] = {0, n / 2, n};
    for (int w = 0; w < 3; ++w) {
        std::vector<double> i, d;
        for (int r = 0; r < 7; ++r) {
            i.push_back(edit(where[w], 0, x));
            d.push_back(edit(where[w], 1, none));
        }
        ins[w] = median(i);
        del[w] = median(d);
    }
    // A thousand edits scattered over the text, then the queries.
    std::mt19937 rng(3);
    std::vector<double> scattered;
    for (int i = 0; i < 1000; ++i) {
        const int p = static_cast<int>(rng() % static_cast<unsigned>(s.length()));
        scattered.push_back(edit(p, i % 2, i % 3 == 0 ? none : x));
    }
    const int lines = s.lineCount();
    volatile unsigned sink = 0;
    const int queries = 200000;
    const double lineOfNs =
        timed([&] {
            for (int i = 0; i < queries; ++i) {
                sink = sink + s.lineOf(static_cast<int>(rng() % static_cast<unsigned>(s.length())));
            }
        }).cpu *
        1e6 / queries;
    const double lineStartNs =
        timed([&] {
            for (int i = 0; i < queries; ++i) {
                sink = sink + s.lineStart(static_cast<int>(rng() % static_cast<unsigned>(lines)));
            }
        }).cpu *
        1e6 / queries;
    const int run = std::min(4 << 20, s.length() / 2);
    const double atNs = timed([&] {
                            unsigned sum = 0;
                            for (int p = s.length() / 4; p < s.length() / 4 + run; ++p) {
                                sum += s.at(p).unicode();
                            }
                            sink = sum;
                        }).cpu *
                        1e6 / run;
    const int blocks = 2000;
    const double textUs =
        timed([&] {
            for (int i = 0; i < blocks; ++i) {
                const int p = static_cast<int>(rng() % static_cast<unsigned>(s.length()));
                sink =
                    sink + static_cast<unsigned>(s.text(p, std::min(32768, s.length() - p)).size());
            }
        }).cpu *
        1000 / blocks;
    QString plain;
    const Timing plainFirst = timed([&] { plain = s.toPlainText(); });
    const double plainAgain = timed([&] { plain = s.toPlainText(); }).cpu;
    const double rssWithPlain = rssMb("VmRSS:") - base;

    std::printf(
        "%-8s load %7.1f ms (wall %7.1f)  rss %5.2fx (peak %4.2fx, page alone %4.2fx)  first edit "
        "%8.1f us\n"
        "         insert start/mid/end %6.1f %6.1f %6.1f us  delete %6.1f %6.1f %6.1f us  "
        "scattered median %6.1f max %8.1f us\n"
        "         lineOf %6.0f ns  lineStart %6.0f ns  at %5.1f ns/unit  text(p, 32768) %6.1f us  "
        "toPlainText %7.1f ms (wall %7.1f), again %5.3f ms, rss then %5.2fx\n",
        candidate, load.cpu, load.wall, rss / utf16, peak / utf16, (withPage - base) / utf16,
        firstEdit, ins[0], ins[1], ins[2], del[0], del[1], del[2], median(scattered),
        *std::max_element(scattered.begin(), scattered.end()), lineOfNs, lineStartNs, atNs, textUs,
        plainFirst.cpu, plainFirst.wall, plainAgain, rssWithPlain / utf16);
    std::fflush(stdout);
}

void runOne(int shape, int candidate) {
    const Shape& sh = kShapes[shape];
    switch (candidate) {
        case 0:
            measure<FlatStorage>("flat", sh);
            break;
        case 1:
            measure<ChunkStorage>("chunks", sh);
            break;
        case 2:
            measure<TextStorage>("pieces", sh);
            break;
        default:
            measure<DocumentStorage>("document", sh);
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A fixed threshold: every large block is its own mapping and goes back to the system when
    // freed, so resident memory shows what a candidate keeps, not what the allocator held on to.
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
    const int shapeCount = static_cast<int>(std::size(kShapes));
    if (argc >= 3) {
        runOne(std::atoi(argv[1]), std::atoi(argv[2]));
        return 0;
    }
    const int only = argc == 2 ? std::atoi(argv[1]) : -1;
    for (int shape = 0; shape < shapeCount; ++shape) {
        if (only >= 0 && shape != only) {
            continue;
        }
        {
            const QString page = makePage(kShapes[shape]);
            std::printf("\n== %s: %.1f MiB UTF-16, %lld lines ==\n", kShapes[shape].name,
                        page.size() * 2 / 1048576.0, static_cast<long long>(page.count(u'\n') + 1));
            std::fflush(stdout);
        }
        for (int candidate = 0; candidate < 4; ++candidate) {
            const pid_t child = fork();
            if (child == 0) {
                runOne(shape, candidate);
                std::_Exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
        }
    }
    return 0;
}
