#!/bin/sh
# Writes the dynamic list of libqvlink.so: its global data that can change after loading (objects and
# thread-locals in writable sections, relocation-only read-only data excepted), whatever their linkage.
#   cmake/shared_state_symbols.sh OUTPUT ARCHIVE...
# The library binds every other reference to its own definitions when it is linked (-Bsymbolic), so that
# loading it looks up no symbol of its own. A listed symbol is still looked up at load: a program or a
# module loaded later (the desktop front end) that defines or copies the same object (a static of an
# inline function or a template, a thread-local, a variable the program reads) shares one copy with the
# library. Read-only data (constants, vtables, type descriptions) may be duplicated: copies are equal, and
# the C++ runtime compares type descriptions by name.
set -eu
output="$1"
shift
objdump -t "$@" | awk '
    # objdump -t: address, seven flag characters (binding, weak, ..., type), section, size, name.
    length($0) > 26 && substr($0, 17, 1) == " " {
        binding = substr($0, 18, 1)
        weak = substr($0, 19, 1)
        type = substr($0, 24, 1)
        split(substr($0, 26), rest, "\t")
        section = rest[1]
        fields = split(rest[2], size_and_name, " ")
        name = size_and_name[fields]
        if (fields > 2) next  # hidden: never exported
        if (binding != "g" && binding != "u" && weak != "w") next
        if (section ~ /^\.(tbss|tdata)/) { print "  \"" name "\";"; next }
        if (type != "O") next
        if (section ~ /^\.data\.rel\.ro/) next
        if (section ~ /^\.(bss|data)/) print "  \"" name "\";"
    }' | sort -u | { echo "{"; cat; echo "};"; } >"$output.new"
mv "$output.new" "$output"
