#pragma once

class QSaveFile;

namespace tamsik {

// Opens `file` for writing, its temporary file readable and writable by its owner alone before a
// byte goes into it, so that the file it replaces ends up so too, whatever mode that one had.
// False when it cannot be opened or given that mode; nothing is written then.
[[nodiscard]] bool OpenForOwnerOnly(QSaveFile& file);

} // namespace tamsik
