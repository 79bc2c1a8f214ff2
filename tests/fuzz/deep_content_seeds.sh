#!/bin/sh
# deep_content_seeds.sh DIR: writes the content fuzzer's deep seeds into DIR
# and prints their paths (scripts/test hands them to content_fuzz with the
# committed seeds). A field nested 25000 deep, in a scene and in an asset:
# mutations of the small seeds never grow that deep, and libFuzzer lets its
# inputs grow only to the largest seed. Deep enough to overflow a stack that
# recursed over the value, and no deeper, so that the fuzzer's inputs stay
# small; made here, as they are kilobytes of brackets.
set -eu
dir="$1"
mkdir -p "$dir"
nest() { awk 'BEGIN { for (i = 0; i < 25000; i++) printf "["; for (i = 0; i < 25000; i++) printf "]" }'; }
{
    printf '{"objects": [{"name": "A", "components": [{"type": "SpriteRenderer", "sortingOrder": '
    nest
    printf '}]}]}\n'
} >"$dir/deep_array_field.json"
{
    printf '{"type": "Sprite", "pivot": {"x": '
    nest
    printf '}}\n'
} >"$dir/deep_object_field.json"
echo "$dir/deep_array_field.json" "$dir/deep_object_field.json"
