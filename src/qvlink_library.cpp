// libqvlink.so is the sum of the modules linked whole into it; this file only gives the target a source of
// its own. Loading the library runs none of the modules' code: the system is composed by the first member
// of a public class (service/public_boundary.h), so a program that loads it but has not called it yet
// starts without touching the modules' pages.
