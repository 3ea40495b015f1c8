// Gamepad mappings from gamecontrollerdb.txt: read and checked once per run, handed to SDL pad by pad.
#pragma once

// Reads the file SetGamepadMappingsFile named, once for that name: the mappings for this system,
// the last of each device GUID, kept in memory (a warning names what could not be used). Then
// hands SDL, whose game-controller support forgets them when it shuts down, the kept mappings of
// every joystick attached now: a few lines, never the whole file.
void HandSdlGamepadMappings();
