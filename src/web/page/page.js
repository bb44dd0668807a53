// The page: a term base chosen or dropped is converted (conversion.js) as the program
// converts it, then again with each choice remembered that its facts call for; a choice
// changed converts the file shown again with it.
(() => {
  const fileInput = $('file');
  const drop = $('drop');

  // A new file starts as the program reads it: a choice remembered is taken again once its
  // facts call for it. A file is fresh until the choices remembered are taken or one is made.
  function chooseFile(file) {
    choices.clear();
    file.fresh = true;
    conversion.convert(file);
  }

  // A choice remembered that the file calls for: converted again with it, and so on while the
  // rows read with it call for another (terms in <tig> read hold several terms).
  conversion.whenEnded((file, result) => {
    if (!result.facts || conversion.current() !== file || !file.fresh) return;
    file.fresh = choices.takeRemembered(result.facts);
    if (file.fresh) conversion.convert(file);
  });

  choices.whenChanged(() => {
    const current = conversion.current();
    if (!current) return;
    current.fresh = false;
    conversion.convert(current);
  });

  fileInput.addEventListener('change', () => {
    if (fileInput.files.length) chooseFile(fileInput.files[0]);
  });

  // A file dropped anywhere else would make the browser leave the page to show it.
  for (const type of ['dragover', 'drop']) {
    window.addEventListener(type, (event) => event.preventDefault());
  }
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const files = event.dataTransfer.files;
    if (!files.length) return;
    // The file box shows the file whose result is shown.
    try {
      fileInput.files = files;
    } catch (error) {
      // A browser that does not take a dropped file into the box converts it all the same.
    }
    chooseFile(files[0]);
  });
})();
