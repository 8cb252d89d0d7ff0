# Run at install time (component dev): writes the pkg-config files and the CMake package for
# the layout chosen then (DW_LIBDIR, DW_SYSTEM_PREFIX) and installs them. Given: DW_PUBLIC,
# DW_VERSION, DW_INCLUDEDIR, DW_TEMPLATES, DW_WORK.

# What each public library's programs link besides it: the host library behind the window
# handles of dwhost/window_c.h, which dwlayout.h and dwaudio.h take.
set(dw_with_host dwlayout dwaudio)
set(dw_summary_dwlayout "Discwright layout engine: layouts, ISO 9660 and Joliet images, recording")
set(dw_summary_dwdrive "Discwright drive layer: recorder discovery and the drive commands")
set(dw_summary_dwbridge "Discwright SCSI bridge: ASPI-style request blocks over SG_IO")
set(dw_summary_dwrecsvc "Discwright audio recording control: drives, templates, disc inspection")
set(dw_summary_dwaudio "Discwright audio mastering: audio tracks to WAV files and back")

# A prefix of its own is found from the files' own place, so the staged and the moved
# installation work too; /usr is written as it is.
if(DW_SYSTEM_PREFIX)
  set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH to_prefix "/${DW_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" to_prefix "${to_prefix}")
  set(pc_prefix "\${pcfiledir}/${to_prefix}")
endif()
file(RELATIVE_PATH DW_CONFIG_TO_PREFIX "/${DW_LIBDIR}/cmake/Discwright" "/")

file(REMOVE_RECURSE "${DW_WORK}")
set(pc_files)
foreach(name ${DW_PUBLIC})
  set(DW_NAME ${name})
  set(DW_SUMMARY "${dw_summary_${name}}")
  set(DW_LIBS "-l${name}")
  list(FIND dw_with_host ${name} with_host)  # install scripts run under old policies
  if(with_host GREATER -1)
    string(APPEND DW_LIBS " -ldwhost")
  endif()
  set(DW_PC_PREFIX "${pc_prefix}")
  configure_file("${DW_TEMPLATES}/library.pc.in" "${DW_WORK}/pkgconfig/${name}.pc" @ONLY)
  list(APPEND pc_files "${DW_WORK}/pkgconfig/${name}.pc")
endforeach()
string(REPLACE ";" " " DW_PUBLIC_WORDS "${DW_PUBLIC}")
configure_file("${DW_TEMPLATES}/DiscwrightConfig.cmake.in"
  "${DW_WORK}/cmake/DiscwrightConfig.cmake" @ONLY)

file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${DW_LIBDIR}/pkgconfig" TYPE FILE
  FILES ${pc_files})
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${DW_LIBDIR}/cmake/Discwright" TYPE FILE
  FILES "${DW_WORK}/cmake/DiscwrightConfig.cmake")
