# The database client against a real Firebird server on loopback and an
# embedded database file. ctest starts the tests' own server before them and
# stops it after them (fixture database_server, tests/database/firebird_server.sh);
# all of them carry the label "database" (ctest -L database).
target_link_libraries(${QLR_TEST_TARGET} PRIVATE tidedb tidedata datalib_fixture_rules)
set(QLR_DB_SERVER_STATE ${CMAKE_CURRENT_BINARY_DIR}/database_server/state)
target_compile_definitions(${QLR_TEST_TARGET} PRIVATE
  QLR_DB_SERVER_STATE="${QLR_DB_SERVER_STATE}"
  QLR_DB_SERVER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/firebird_server.sh"
  QLR_DB_EXPORT_TOOL="$<TARGET_FILE:tidedb_export>")
add_dependencies(${QLR_TEST_TARGET} tidedb_export)

add_test(NAME database_server_start
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/firebird_server.sh start ${QLR_DB_SERVER_STATE})
set_tests_properties(database_server_start PROPERTIES FIXTURES_SETUP database_server LABELS database TIMEOUT 240)
add_test(NAME database_server_stop
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/firebird_server.sh stop ${QLR_DB_SERVER_STATE})
set_tests_properties(database_server_stop PROPERTIES FIXTURES_CLEANUP database_server LABELS database TIMEOUT 60)
# The leak check stays on: what the Firebird client library itself leaves at
# exit is named by its own frames in scripts/lsan.supp, which the test
# command gives LeakSanitizer.
set(QLR_TEST_PROPERTIES FIXTURES_REQUIRED database_server LABELS database)
