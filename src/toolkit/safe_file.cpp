#include "toolkit/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "errors.h"
#include "toolkit/text.h"

namespace tk {

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason)
{
    throw kalvimo::IoError(S(QStringLiteral("Datei '%1' kann nicht geschrieben werden: %2").arg(path, reason)));
}

class SaveFileSink : public kalvimo::ByteSink {
public:
    SaveFileSink(QSaveFile& file, const QString& path) : file_(file), path_(path) {}
    void Write(const char* data, size_t size) override
    {
        while (size > 0) {
            const qint64 n = file_.write(data, static_cast<qint64>(size));
            if (n <= 0)
                Fail(path_, file_.errorString());
            data += n;
            size -= static_cast<size_t>(n);
        }
    }

private:
    QSaveFile& file_;
    const QString& path_;
};

} // namespace

void WriteFileSafely(const QString& path, const std::function<void(kalvimo::ByteSink&)>& produce)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        Fail(path, file.errorString());
    SaveFileSink sink(file, path);
    produce(sink); // an exception here discards the temporary file
    // QSaveFile::commit() does not see an error of the last buffered write
    // (a full disk, a file size limit), so the buffer is flushed here first.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        Fail(path, file.errorString());
    if (!file.commit())
        Fail(path, file.errorString());
}

void DeleteFileQuietly(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace tk
