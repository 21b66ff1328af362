# Writes the page's service worker from its template: the list of the
# files it caches, and the name of its cache, a hash of their bytes.
#   cmake -DPAGE=folder -DTEMPLATE=file -DFILES=a;b;... -P service_worker.cmake
set(hashes "")
set(listed "")
foreach(name IN LISTS FILES)
  file(SHA256 ${PAGE}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
  list(APPEND listed "\"${name}\"")
endforeach()
string(SHA256 PAGE_HASH "${hashes}")
string(SUBSTRING ${PAGE_HASH} 0 16 PAGE_HASH)
list(JOIN listed ", " PAGE_FILES)
set(PAGE_FILES "[${PAGE_FILES}]")
configure_file(${TEMPLATE} ${PAGE}/service-worker.js @ONLY)
