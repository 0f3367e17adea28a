// An application with a count that onPress handlers change: a View with a handler around a Text
// without one, a Text with its own, a text with none, and a switch that renders the first without its
// handler.
let count = 0;
let locked = false;
let rootTag = null;

function tree() {
    return {
        type: 'SafeAreaView',
        props: { testID: 'screen', style: { backgroundColor: '#1E3E4F', flex: 1, padding: 10 } },
        children: [
            {
                type: 'Text',
                props: {
                    testID: 'count',
                    style: [{ color: 'white', fontSize: 24 }, null, [{ fontWeight: 'bold', textAlign: 'center' }]],
                },
                children: ['Count: ', count],
            },
            {
                type: 'View',
                props: {
                    testID: 'plus',
                    onPress: locked ? undefined : () => { count += 1; show(); },
                    style: { height: 44, margin: 4, backgroundColor: 'rgb(40, 120, 200)' },
                },
                children: [{ type: 'Text', props: { testID: 'plus_label', text: 'Add one' } }],
            },
            { type: 'Text', props: { testID: 'minus', text: 'Take one', onPress: () => { count -= 1; show(); } } },
            { type: 'Text', props: { testID: 'lock', text: 'Lock', onPress: () => { locked = true; show(); } } },
            { type: 'Text', props: { testID: 'inert', text: 'Nothing here', style: { padding: 6, backgroundColor: '#FFF' } } },
            { type: 'View', props: { testID: 'filler', style: { flex: 1, backgroundColor: '#00000080' } } },
        ],
    };
}

function show() {
    console.log('count ' + count + (locked ? ' locked' : ''));
    AppRegistry.render(rootTag, tree());
}

AppRegistry.registerComponent('App', () => (props) => {
    rootTag = props.rootTag;
    return tree();
});
