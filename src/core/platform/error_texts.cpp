#include "core/platform/error_texts.h"

#include "core/platform/platform.h" // EDQUOT and ESTALE where the C library lacks them

namespace kalvimo::platform {

const char* ErrnoText(int error)
{
    switch (error) {
    case ENOSPC: return "Kein Speicherplatz mehr auf dem Gerät";
    case EACCES: return "Keine Berechtigung";
    case EPERM: return "Die Operation ist nicht erlaubt";
    case ENOENT: return "Datei oder Verzeichnis nicht gefunden";
    case EISDIR: return "Ist ein Verzeichnis";
    case ENOTDIR: return "Ist kein Verzeichnis";
    case EROFS: return "Das Dateisystem ist nur lesbar";
    case EFBIG: return "Datei zu groß";
    case EDQUOT: return "Speicherplatzkontingent überschritten";
    case EEXIST: return "Die Datei existiert bereits";
    case EIO: return "Eingabe-/Ausgabefehler";
    case EMFILE: return "Zu viele offene Dateien";
    case ENFILE: return "Zu viele offene Dateien im System";
    case ENAMETOOLONG: return "Dateiname zu lang";
    case ELOOP: return "Zu viele Ebenen symbolischer Verknüpfungen";
    case EBUSY: return "Gerät oder Ressource belegt";
    case ETXTBSY: return "Programmdatei belegt";
    case EXDEV: return "Ungültige Verknüpfung über Gerätegrenzen hinweg";
    case ENOTEMPTY: return "Verzeichnis nicht leer";
    case EINVAL: return "Ungültiges Argument";
    case ENOMEM: return "Nicht genügend Hauptspeicher verfügbar";
    case EAGAIN: return "Ressource vorübergehend nicht verfügbar";
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK: return "Ressource vorübergehend nicht verfügbar";
#endif
    case EINTR: return "Unterbrochener Systemaufruf";
    case ENXIO: return "Kein solches Gerät oder keine solche Adresse";
    case ENODEV: return "Kein passendes Gerät gefunden";
    case ETIMEDOUT: return "Die Wartezeit für die Verbindung ist abgelaufen";
    case ESTALE: return "Veraltete Dateizugriffsnummer (file handle)";
    case EOPNOTSUPP: return "Die Operation wird nicht unterstützt";
    case EILSEQ: return "Ungültiges oder unvollständiges Multibyte- oder Wide-Zeichen";
    }
    return nullptr;
}

} // namespace kalvimo::platform
