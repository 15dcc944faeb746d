# The program's version and product strings (placeholder until the version
# resource lands).
function(qv_add_version_resource target)
endfunction()
