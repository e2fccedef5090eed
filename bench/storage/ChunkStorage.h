#pragma once

#include <cstdint>
#include <vector>

#include <QString>

// A storage candidate measured against the editor's own: the text cut into chunks of at most
// 65,536 UTF-16 units, each with the 16-bit offsets of its LFs, and running sums of the chunks'
// lengths and LF counts. Loading copies the text into chunks; toPlainText() builds a flat copy
// kept until the next edit.
//
// REQUIRES for every call: positions and counts within the text.
class ChunkStorage {
public:
    int length() const { return length_; }
    int lineCount() const { return lfTotal_ + 1; }
    int lineStart(int line) const;
    int lineOf(int position) const;
    QChar at(int position) const;
    QString text(int position, int count) const;
    QString toPlainText() const;

    void replace(int position, int removed, const QString& text);
    void reset(const QString& text);

private:
    struct Chunk {
        QString text;
        std::vector<std::uint16_t> lfs;
    };

    int chunkAt(int position) const;
    // Inserts text at chunk index, cut into chunks.
    void refill(int index, QStringView text);
    void renumber(int from);
    static Chunk makeChunk(QStringView text);

    std::vector<Chunk> chunks_;
    std::vector<int> starts_;       // position of each chunk
    std::vector<int> linesBefore_;  // LFs before each chunk
    int length_ = 0;
    int lfTotal_ = 0;
    mutable int hint_ = 0;
    mutable QString flat_;
    mutable bool flatValid_ = false;
};
