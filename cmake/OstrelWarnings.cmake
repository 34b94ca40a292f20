# Our own targets build with every common warning as an error; third-party
# headers come in as system includes and stay quiet.
add_library(ostrel_warnings INTERFACE)
# Records are built with designated initialisers that name only the fields
# that matter; the rest take their defaults, which is what that warning flags.
target_compile_options(ostrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# GIO headers (pulled in by GMime) define 'signals'; Qt must not.
target_compile_definitions(ostrel_warnings INTERFACE QT_NO_KEYWORDS)
