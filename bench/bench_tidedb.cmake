# The database client over an embedded Firebird file (isql-fb fills it).
target_link_libraries(bench_tidedb PRIVATE tidedb tidedata)
