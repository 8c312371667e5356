#!/usr/bin/env bash
# Checks that a Windows program as built for release is a 32-bit GUI program, stripped, that
# needs no DLL beyond the system's and carries its resources: its windows' layouts, the icon, the
# version information and the manifest; and that it carries no C++ demangler. Prints its size;
# exits non-zero with the reason otherwise.
#   scripts/check-windows-exe.sh path/to/Tumbrik.exe
set -uo pipefail
exe=$1

# The layouts each program reads from its executable, named after their window classes.
case "$(basename "$exe")" in
  Tumbrik.exe) layouts=('"TFORM1"' '"TFORM2"') ;;
  Lorvane_1.exe) layouts=('"TMAINFORM"') ;;
  *) echo "  $exe is none of the programs"; exit 1 ;;
esac

dump=$(i686-w64-mingw32-objdump -p "$exe") || exit 1
grep -q "^Magic.*010b" <<<"$dump" || { echo "  not a 32-bit executable"; exit 1; }
grep -q "^Subsystem.*(Windows GUI)" <<<"$dump" || { echo "  not a GUI program"; exit 1; }
bad=0
for dll in $(awk '/DLL Name:/ {print toupper($3)}' <<<"$dump"); do
  case "$dll" in
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | COMCTL32.DLL | MSVCRT.DLL | ADVAPI32.DLL | SHELL32.DLL) ;;
    *) echo "  needs $dll"; bad=1 ;;
  esac
done
[ "$bad" -eq 0 ] || exit 1
if i686-w64-mingw32-objdump -h "$exe" | grep -q "\.debug"; then echo "  not stripped"; exit 1; fi
resources=$(i686-w64-mingw32-windres --input "$exe" --output-format=rc 2>/dev/null) || exit 1
for want in "${layouts[@]}" '"MAINICON"' 'Type: version' 'Type: 24'; do
  grep -q "$want" <<<"$resources" || { echo "  no resource $want"; exit 1; }
done
# The terminate handler of forms/core/terminate_handler.cpp took libstdc++'s place, and with it the C++
# demangler stayed out (one of the demangler's own strings tells).
if grep -q "{default arg#" "$exe"; then
  echo "  carries the C++ demangler: libstdc++'s terminate handler was linked instead of forms/core/terminate_handler.cpp's"
  exit 1
fi
echo "  $(stat -c %s "$exe") bytes"
