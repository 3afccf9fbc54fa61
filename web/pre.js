// Runs inside the game's module before main(): the saves folder lives in the browser's IndexedDB.
// It is loaded before the first frame and copied back after every save (and when the page hides).
(function () {
  var dataDir = '/home/web_user/.local/share/thrustfall';
  var syncing = false, again = false, refused = false;

  function notice(text) {
    if (Module.onStorageNotice) Module.onStorageNotice(text);
    else console.warn(text);
  }
  function refuse(err) {
    if (refused) return;  // said once; the game goes on without saving
    refused = true;
    notice('This browser refuses to store data (' + (err && (err.message || err.name) || err) +
           '): the game plays, but progress is not saved.');
  }

  Module.tfPersist = function () {
    if (refused) return;
    if (syncing) { again = true; return; }  // one copy at a time; the next one takes the latest files
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) { refuse(err); return; }
      if (Module.onStorageSaved) Module.onStorageSaved();
      if (again) { again = false; Module.tfPersist(); }
    });
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    var path = '';
    dataDir.split('/').forEach(function (part) {
      if (!part) return;
      path += '/' + part;
      try { FS.mkdir(path); } catch (e) { /* exists */ }
    });
    try {
      FS.mount(IDBFS, {}, dataDir);
    } catch (e) {
      refuse(e);
      return;
    }
    addRunDependency('tf-storage');
    FS.syncfs(true, function (err) {
      if (err) refuse(err);
      Module.storageLoaded = !err;
      removeRunDependency('tf-storage');
    });
  });

  // The log and other plain writes reach the storage when the page is left.
  function flush() { if (Module.calledRun) Module.tfPersist(); }
  addEventListener('pagehide', flush);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flush();
  });
})();
