# Splits the one C file that wasm2c writes into `parts` + 1 files so they compile in parallel.
#
# Input layout (wasm2c 1.0.32): prelude (macros, helpers, `func_types`), forward declarations of
# every function (`static <type> w2c_...(...);`), module data and initialisers, function
# definitions (`static <type> w2c_...(` at column 0, the parameter list
# possibly wrapped over several lines, ... `}` at column 0), then the exported wrappers
# and the instantiate/free functions.
#
# Output: <out>_0.c holds the prelude, the declarations, the data, initialisers and exports;
# <out>_1.c .. <out>_<parts>.c hold the prelude, the declarations and a share of the function
# definitions, balanced by size. Functions lose `static` (the library is linked with hidden
# visibility, so nothing new is exported); `func_types` is defined in part 0 and declared
# `extern` in the others.
#
# Variables: out (path prefix), parts (number of function parts).
BEGIN { region = "prelude"; total = 0 }
{
  line[NR] = $0
  if (region == "prelude" && $0 ~ /^static [a-z0-9]+ w2c_[A-Za-z0-9_]*\(.*\);$/) region = "decls"
  if (region == "decls" && $0 !~ /^static [a-z0-9]+ w2c_[A-Za-z0-9_]*\(.*\);$/ && $0 != "") region = "data"
  if (region == "data" && $0 ~ /^static [a-z0-9]+ w2c_[A-Za-z0-9_]*\(/) region = "funcs"
  if (region == "funcs" && $0 ~ /^\/\* export: /) region = "exports"
  kind[NR] = region
  if (region == "funcs") total += length($0) + 1
}
END {
  if (total == 0) { print "split_wasm2c: unexpected wasm2c output layout" > "/dev/stderr"; exit 1 }
  for (p = 0; p <= parts; p++) file[p] = sprintf("%s_%d.c", out, p)
  share = total / parts; done = 0; part = 1; infunc = 0
  for (i = 1; i <= NR; i++) {
    s = line[i]; k = kind[i]
    if (k == "prelude") {
      if (s ~ /^static u32 func_types\[/) {
        sub(/^static /, "", s)
        print s > file[0]
        decl = s; sub(/^u32/, "extern u32", decl)
        for (p = 1; p <= parts; p++) print decl > file[p]
      } else {
        for (p = 0; p <= parts; p++) print s > file[p]
      }
    } else if (k == "decls") {
      sub(/^static /, "", s)
      for (p = 0; p <= parts; p++) print s > file[p]
    } else if (k == "data" || k == "exports") {
      print s > file[0]
    } else {
      if (!infunc && s ~ /^static [a-z0-9]+ w2c_[A-Za-z0-9_]*\(/) {
        infunc = 1
        if (done >= share * part && part < parts) part++
        sub(/^static /, "", s)
      }
      print s > file[part]
      done += length(line[i]) + 1
      if (s == "}") infunc = 0
    }
  }
}
