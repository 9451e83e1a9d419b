// The string table. Only the caption (10) is loaded; the error texts the program shows are
// built into it with the same wording.
#include <iterator>

#include "resources/resource_data.h"

const StringTemplate ProgramStrings[] = {
    {0, ""},
    {1, ""},
    {2, ""},
    {3, ""},
    {4, ""},
    {5, ""},
    {6, ""},
    {7, ""},
    {8, ""},
    {9, ""},
    {10, "Quorb"},
    {11, "Window class could not be registered."},
    {12, "The standard windows could not be created."},
    {13, "The drawing thread could not be created."},
    {14, "A semaphore error occurred."},
    {15, ""},
};
const size_t ProgramStringCount = std::size(ProgramStrings);
