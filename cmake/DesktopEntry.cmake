# Install-time step of suite_program_files: writes the desktop entry
# `entry_template` to `entry_file` with Exec naming the installed program
# `entry_program` by its full path (a bare "time" would start the shell's
# timing command) and Icon naming its id `entry_id`, then installs it into
# share/applications.
set(program "${CMAKE_INSTALL_PREFIX}/bin/${entry_program}")
# Exec quoting: inside double quotes \ " ` $ take a backslash; the value's own
# escaping then doubles every backslash; % is written %%.
string(REPLACE "\\" "\\\\" exec "${program}")
foreach(special "\"" "`" "$")
  string(REPLACE "${special}" "\\${special}" exec "${exec}")
endforeach()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
file(READ "${entry_template}" entry)
string(REPLACE "@EXEC@" "\"${exec}\"" entry "${entry}")
string(REPLACE "@ID@" "${entry_id}" entry "${entry}")
file(WRITE "${entry_file}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${entry_file}")
