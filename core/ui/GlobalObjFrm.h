#pragma once

class TFindDatabaseFrm;
class TLoginFrm;

// The start-up and shutdown of the program: settles the paths, opens the data file (or
// asks for it), shows the login window, and frees everything when the user has left.
namespace GlobalObjFrm {
// Registers every window of the program with the window registry.
void RegisterAllForms();
// Hands the shared pictures (tree node pictures, picture-button pictures, the tree
// frame's picture) to CommonInfo.
void StoreButtonImages();
// Runs the whole program; returns the exit code.
int Run();
// The steps of Run, for tests: settles the paths and opens the data file; returns
// true when a connection is open (asking with the find-database window if needed).
bool StartUp(TFindDatabaseFrm& findDatabase);
// Frees the windows, CommonInfo and the connection.
void FreeGlobals();
}
