// After a crash in the middle of a save: the offer to put back the bytes
// that save changed.
#pragma once

// Asks once, when the open file's last save never finished, whether to
// restore the bytes it changed; OK restores them, Cancel keeps the file.
void OfferToRestoreUnfinishedSave();
