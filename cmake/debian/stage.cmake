# Run by cpack on the staged tree of the Debian package, before it is packed: gzips the manual
# page and the README as Debian does (gzip -9n: no name or time stamp inside, so the same
# sources give the same bytes), adds the copyright file and the changelog, and gives every
# directory mode 0755 whatever the umask of the build.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(file IN LISTS CPACK_KALVEN_COMPRESS)
  if(NOT EXISTS "${root}/${file}")
    message(FATAL_ERROR "not staged: ${file}")
  endif()
  execute_process(COMMAND gzip -9nf "${root}/${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file}: status ${status}")
  endif()
endforeach()
set(docdir "${root}/${CPACK_KALVEN_DOCDIR}")
file(COPY_FILE "${CPACK_KALVEN_DEBIAN_DIR}/copyright" "${docdir}/copyright")
file(COPY_FILE "${CPACK_KALVEN_DEBIAN_DIR}/changelog" "${docdir}/changelog")
execute_process(COMMAND gzip -9nf "${docdir}/changelog" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip changelog: status ${status}")
endif()
file(CHMOD "${docdir}/copyright" "${docdir}/changelog.gz" PERMISSIONS OWNER_READ OWNER_WRITE
     GROUP_READ WORLD_READ)
file(GLOB_RECURSE dirs LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(dir IN LISTS dirs)
  if(IS_DIRECTORY "${dir}")
    file(CHMOD "${dir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
