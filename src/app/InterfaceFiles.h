// The interface files of the whole program, registered before the first window is built.
#pragma once

// Registers every interface file the program builds from; once is enough.
void NXRegisterInterfaceFiles();
