// Numbers as the editor shows them: whole numbers as they are, others to six digits.
export function formatNumber(value) {
  return Number.isInteger(value) ? String(value) : value.toPrecision(6).replace(/\.?0+(e|$)/, '$1');
}
