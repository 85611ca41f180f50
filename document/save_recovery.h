// After a crash in the middle of a save: the offer to put back the bytes
// that save changed.
#pragma once

// Called once the open file's page is shown.  Saves the crash cut short
// that the file's bytes settle need no word; for one that was torn, asks
// whether to restore the bytes it changed (OK restores them, Cancel keeps
// the file); for one over bytes that changed since, says that nothing was
// restored.  A save is asked about once.
void OfferToRestoreUnfinishedSave();
