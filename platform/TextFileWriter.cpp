#include "platform/TextFileWriter.h"

#include <QSaveFile>
#include <QString>

#include "platform/Failure.h"
#include "platform/ShiftJis.h"

namespace qelm {

namespace {

constexpr std::size_t ChunkSize = std::size_t{1} << 20;

Failure CannotCreate(std::string_view fileName) {
    return Failure("ﾌｧｲﾙ " + std::string(fileName) + " を作成できません");
}

}  // namespace

void WriteShiftJisTextFile(std::string_view fileName, std::span<const std::string> lines) {
    // QSaveFile discards its temporary file unless commit() succeeds, also when this throws.
    // Unbuffered, because commit() overlooks a failure of the buffer's last flush and would
    // put a short file in place; the chunks are large enough on their own.
    QSaveFile file(QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size())));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw CannotCreate(fileName);
    }
    std::string chunk;
    chunk.reserve(ChunkSize + 4096);
    const auto flush = [&] {
        if (file.write(chunk.data(), static_cast<qint64>(chunk.size())) !=
            static_cast<qint64>(chunk.size())) {
            throw CannotCreate(fileName);
        }
        chunk.clear();
    };
    for (const std::string& line : lines) {
        AppendShiftJis(chunk, line);
        chunk += "\r\n";
        if (chunk.size() >= ChunkSize) {
            flush();
        }
    }
    flush();
    if (!file.commit()) {
        throw CannotCreate(fileName);
    }
}

}  // namespace qelm
