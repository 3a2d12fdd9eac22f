// libqvlink.so is the sum of the modules linked whole into it; this file only gives the target a
// source of its own.
