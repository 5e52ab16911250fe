#pragma once

#include "settings/app_context.h"

namespace orbenta {

// Creates the library object and the interpreter object, publishes them (FuncLib(),
// ScriptLibraryInstance(), which also installs the interpreter as the run control and the script
// names), installs the function dispatcher for expressions and the error reporter as the sink of
// calculation errors, and starts the library. False when an object did not come into being
// or the library could not start; a constructor's exception passes to the caller with nothing
// published.
bool InitCalculationEngine();

// Unpublishes the library object and releases it; the interpreter object stays until the
// process ends, as worker and run threads may still look at its flags.
void ReleaseCalculationEngine();

// First-run registry defaults under HKEY_CURRENT_USER "Software\Orbenta": "LanguageFile",
// "DefLanguageFile" and "Options" from the machine-wide key, else "english.xml", "english.xml"
// and "options.xml"; the key's default value receives the program folder and marks the key as
// seeded. Values the user has are never overwritten.
void InitRegistryDefaults(AppContext& app);

enum class EngineStart {
  kStarted,
  kNoLanguageFile,  // the "LanguageFile" registry value is missing: the program cannot start
  kNoEngine,        // the library could not start (a data file is missing): the program cannot start
};

// The engine's part of the application start-up, in the desktop program's order: the allocation
// mode, the program folder, the settings, the engine objects, the processor figures, the registry
// defaults, the two language files and the library's texts. Every failure is shown in a message
// box; a library that cannot start or a missing "LanguageFile" ends the start-up.
EngineStart StartEngine(AppContext& app);

// Says, in a start-up box and once a start, that the current language file lacks texts the
// program shows, when a lookup has found one it lacks (NoteLanguageLacksText). The start-up asks
// at its end; the programs ask again where a box is safe: the console runner when the run has
// ended, the desktop on its window thread when a lookup wakes it.
void SayIfLanguageLacksTexts(AppContext& app);

}  // namespace orbenta
