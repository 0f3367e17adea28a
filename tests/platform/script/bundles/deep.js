// Trees made on request: deep(n) nests n Views, each with a testID, around a Text; wide(n) puts n
// Texts side by side in one View.
function deep(n) {
    let node = { type: 'Text', props: { testID: 'bottom', text: 'bottom of ' + n } };
    for (let i = n - 1; i >= 0; --i)
        node = { type: 'View', props: { testID: 'level_' + i, style: i % 2 ? { padding: 0 } : undefined }, children: [node] };
    return node;
}
function wide(n) {
    const children = [];
    for (let i = 0; i < n; ++i) children.push({ type: 'Text', props: { testID: 'row_' + i, text: 'Row ' + i } });
    return { type: 'View', props: { testID: 'list' }, children };
}
let rootTag = null;
globalThis.showDeep = (n) => AppRegistry.render(rootTag, deep(n));
globalThis.showWide = (n) => AppRegistry.render(rootTag, wide(n));
AppRegistry.registerComponent('App', () => (props) => {
    rootTag = props.rootTag;
    return 'ready';
});
