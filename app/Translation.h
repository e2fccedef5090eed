#pragma once

// Installs Qt's own Chinese translation, so that the toolkit's standard texts (OK, Cancel, Yes,
// No, the editors' context menus) read in Chinese. False when the translation files are missing;
// the program then runs with the toolkit's English texts. User-interface thread, after the
// application object exists.
bool loadToolkitTranslation();
