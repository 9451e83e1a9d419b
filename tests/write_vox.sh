# write_box_vox FILE X Y Z: a .vox file (version 150, no palette: the format's default one) of
# one model, a solid box X x Y x Z (each 1..255), colour index 1 in its left half (x < X / 2)
# and 2 in its right half, as a voxel editor writes it: "VOX ", MAIN with SIZE and XYZI.
# Sourced by the tests that need a model file without the project's own writer.
vox_le32() {
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
write_box_vox() {
  local file=$1 sx=$2 sy=$3 sz=$4 x y z
  local count=$((sx * sy * sz))
  {
    printf 'VOX '; vox_le32 150; printf 'MAIN'; vox_le32 0; vox_le32 $((40 + 4 * count))
    printf 'SIZE'; vox_le32 12; vox_le32 0; vox_le32 "$sx"; vox_le32 "$sy"; vox_le32 "$sz"
    printf 'XYZI'; vox_le32 $((4 + 4 * count)); vox_le32 0; vox_le32 "$count"
    for ((z = 0; z < sz; z++)); do for ((y = 0; y < sy; y++)); do for ((x = 0; x < sx; x++)); do
      printf "$(printf '\\%03o\\%03o\\%03o\\%03o' "$x" "$y" "$z" $((x < sx / 2 ? 1 : 2)))"
    done; done; done
  } >"$file"
}
