// A page starts no programs: the printer never pipes to one here (the page passes
// --printer=), but the reader's printer code still names posix_spawnp.
mergeInto(LibraryManager.library, {
  posix_spawnp: function () {
    return 52;   // ENOSYS
  },
});
